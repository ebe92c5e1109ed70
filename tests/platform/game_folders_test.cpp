// SPDX-License-Identifier: GPL-3.0-or-later
// The game's search path for the files it opens by name and the player's pictures folder,
// both read from the environment as the XDG rules and xdg-user-dir read it.
#include "platform/game_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/files.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    // An empty optional removes the variable, which is not the same as setting it to an empty
    // string.
    void set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first change of a name saves its value. A later set() in the same test would
        // otherwise save the test's own value and the destructor would restore that.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            // The text is copied at once, because the pointer from getenv may no longer hold the
            // old value after setenv or unsetenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // A variable that did not exist before the test is removed again, not left behind as an empty
    // one.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Gives each test a home folder of its own inside the temporary folder. Members are destroyed in
// reverse order, so env puts the real HOME back before dir goes away.
class GameFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = fs::path(dir.path()) / "home";
        fs::create_directories(home);
        env.set("HOME", home.string());
        // Cleared so that the settings of the account running the tests cannot change the expected
        // folders.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) env.set(name, std::nullopt);
        resetFiles();
    }
    void TearDown() override { resetFiles(); }
    TempDir dir;
    Environment env;
    fs::path home;
};

}  // namespace

TEST_F(GameFoldersTest, CurrentFolderThenPlayersFolderThenTheDataBesideTheProgram) {
    std::error_code ec;
    // The link names the running test program itself, so the expected data folder follows from
    // wherever the test was built. With ec given, a failed read yields an empty path instead of an
    // exception.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // The last entry is normalised as text only: a program in /usr/bin would give
    // /usr/share/games/duorace.
    const std::vector<fs::path> expected{".", home / ".local/share/duorace",
                                         (program / "../share/games/duorace").lexically_normal()};
    EXPECT_EQ(gameFileFolders(), expected);

    env.set("XDG_DATA_HOME", "/somewhere/data");
    EXPECT_EQ(gameFileFolders().at(1), fs::path("/somewhere/data/duorace"));
    // A relative or empty XDG_DATA_HOME is to be ignored.
    for (const char* ignored : {"", "relative/data"}) {
        env.set("XDG_DATA_HOME", ignored);
        EXPECT_EQ(gameFileFolders().at(1), home / ".local/share/duorace") << ignored;
    }
    // Without a home the player's folder cannot be known.
    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("HOME", std::nullopt);
    // ASSERT stops the test here on a wrong size, since indexing [1] in a shorter list would be
    // undefined. The player's entry drops out, so the data folder moves up from index 2 to 1.
    ASSERT_EQ(gameFileFolders().size(), 2u);
    EXPECT_EQ(gameFileFolders()[1], expected[2]);
}

TEST_F(GameFoldersTest, TheFirstFolderHoldingTheFileWins) {
    const fs::path user = fs::path(dir.path()) / "user";
    const fs::path installed = fs::path(dir.path()) / "installed";
    const std::vector<fs::path> folders{".", user, installed};
    writeText(installed / "both.ort", "i");
    writeText(user / "both.ort", "u");
    writeText(installed / "only.ort", "i");
    writeText("both.ort", "c");
    writeText(installed / "here.ort", "i");
    fs::create_directories(user / "here.ort");  // a folder is no file: looked past
    writeText("here.ort", "c");
    writeText(installed / "folder.ort", "i");
    // This folder in the current folder has the name of an installed file, so the search has to
    // pass over it and go on to the installed copy.
    fs::create_directories("folder.ort");
    fs::create_directories(user / "sub");
    // The file does exist below the user folder, which shows that a name containing a folder is
    // not searched for there.
    writeText(user / "sub/x.ort", "u");

    struct Case {
        const char* name;
        std::string found;
    };
    // A hit in the current folder comes back as the bare name, without "./" in front. A name found
    // nowhere also comes back unchanged, so a later open can report it as it was asked for.
    const Case cases[] = {
        {"both.ort", "both.ort"},  // the current folder first, as the game always read it
        {"only.ort", (installed / "only.ort").string()},
        {"here.ort", "here.ort"},
        {"folder.ort", (installed / "folder.ort").string()},
        {"missing.ort", "missing.ort"},
        {"sub/x.ort", "sub/x.ort"},  // a name with a folder in it is a place of its own
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(findGameFile(c.name, folders), c.found) << c.name;
    // With the current folder's copy gone the next folder in the list answers, user before
    // installed.
    fs::remove("both.ort");
    EXPECT_EQ(findGameFile("both.ort", folders), (user / "both.ort").string());
}

TEST_F(GameFoldersTest, FileOpenFindsATrackInThePlayersFolderAndReportsAMissingOneByItsName) {
    writeFile("local.ort", {7, 0});
    fs::create_directories(home / ".local/share/duorace");
    {
        // The inner block closes the stream, so both bytes are on disk before fileOpen looks for
        // them. write() takes a length because the second byte is NUL, where a text write would
        // stop.
        std::ofstream out(home / ".local/share/duorace/mine.ort", std::ios::binary);
        out.write("\x05\x00", 2);
    }
    TypedFile f;
    fileOpen(f, "mine.ort", 2, false);
    unsigned char word[2] = {0, 0};
    fileRead(f, word);
    fileClose(f);
    EXPECT_EQ(ioResult(), 0);
    EXPECT_EQ(word[0], 5);

    fileOpen(f, "nowhere.ort", 2, false);
    fileClose(f);
    // The name kept in the file is the one requested, not a path from one of the searched folders.
    EXPECT_EQ(f.name, "nowhere.ort");
    EXPECT_EQ(ioResult(), 2);
}

TEST_F(GameFoldersTest, PicturesGoWhereXdgUserDirPutsThem) {
    const fs::path config = home / ".config/user-dirs.dirs";
    const fs::path elsewhere = fs::path(dir.path()) / "elsewhere";
    struct Case {
        const char* what;
        // In both optional fields nullopt means absent: the variable is unset, or no
        // user-dirs.dirs is written.
        std::optional<std::string> environment;
        std::optional<std::string> userDirs;
        fs::path expected;
    };
    // The order of preference is the file's pictures line, then an absolute environment value,
    // then Pictures below the home folder. For "$HOME/" the result must carry no trailing slash,
    // because fs::path compares element by element and "home/" differs from "home".
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, home / "Pictures"},
        {"the environment", elsewhere.string(), std::nullopt, elsewhere},
        {"a relative environment value is ignored", "relative", std::nullopt, home / "Pictures"},
        {"the file, below the home folder", std::nullopt,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home / "Bilder"},
        {"the file wins over the environment", elsewhere.string(), "XDG_PICTURES_DIR=\"$HOME/Obrazky\"\n",
         home / "Obrazky"},
        {"the file, an absolute path", std::nullopt, "XDG_PICTURES_DIR=\"" + elsewhere.string() + "/shots\"\n",
         elsewhere / "shots"},
        {"the file, the home folder itself", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/\"\n", home},
        {"the file without the pictures line", std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Music\"\n", home / "Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both trees are removed before each case. Otherwise a user-dirs.dirs from an earlier case
        // would still be read, and a folder made earlier would satisfy the is_directory check.
        fs::remove_all(home);
        fs::remove_all(elsewhere);
        fs::create_directories(home);
        env.set("XDG_PICTURES_DIR", c.environment);
        if (c.userDirs) writeText(config, *c.userDirs);
        // This call has to come before the is_directory check, as it is what creates the folder.
        EXPECT_EQ(picturesFolder(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));  // created when missing
    }

    // XDG_CONFIG_HOME moves the file.
    env.set("XDG_PICTURES_DIR", std::nullopt);
    // The file is now looked for directly in this folder. The last case left a user-dirs.dirs
    // without a pictures line in the old place, so Fotky can only come from the moved file, and
    // $HOME in it still means the home folder.
    env.set("XDG_CONFIG_HOME", elsewhere.string());
    writeText(elsewhere / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotky\"\n");
    EXPECT_EQ(picturesFolder(), home / "Fotky");
}

TEST_F(GameFoldersTest, APicturesFolderThatCannotBeMadeLeavesTheHomeFolder) {
    // A plain file with the folder's name makes creating the folder fail.
    writeText(home / "Pictures", "a file in the way");
    EXPECT_EQ(picturesFolder(), home);
    env.set("HOME", std::nullopt);
    // Without HOME there is no folder to fall back on, and the result is an empty path.
    EXPECT_EQ(picturesFolder(), fs::path());
}
