<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
<!-- The tiles of a duorace track for the Tiled map editor, in the order of the track
     source's legend; duorace-trackc reads a tile by its place here, so keep the order.
     Cars pass road to jump; tree, deep water, hole, conifer and bush block them. -->
<tileset version="1.8" tiledversion="1.8.2" name="duorace" tilewidth="40" tileheight="40" tilecount="11" columns="11">
 <properties>
  <property name="licence" value="GPL-3.0-or-later"/>
 </properties>
 <image source="duorace.png" width="440" height="40"/>
 <tile id="0" type="road">
  <properties>
   <property name="character" value="."/>
   <property name="code" type="int" value="0"/>
   <property name="passable" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="1" type="grass">
  <properties>
   <property name="character" value="g"/>
   <property name="code" type="int" value="1"/>
   <property name="passable" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="2" type="sand">
  <properties>
   <property name="character" value="s"/>
   <property name="code" type="int" value="2"/>
   <property name="passable" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="3" type="mud">
  <properties>
   <property name="character" value="m"/>
   <property name="code" type="int" value="3"/>
   <property name="passable" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="4" type="shallow water">
  <properties>
   <property name="character" value="w"/>
   <property name="code" type="int" value="4"/>
   <property name="passable" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="5" type="jump">
  <properties>
   <property name="character" value="j"/>
   <property name="code" type="int" value="5"/>
   <property name="passable" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="6" type="tree">
  <properties>
   <property name="character" value="T"/>
   <property name="code" type="int" value="10"/>
   <property name="passable" type="bool" value="false"/>
  </properties>
 </tile>
 <tile id="7" type="deep water">
  <properties>
   <property name="character" value="~"/>
   <property name="code" type="int" value="11"/>
   <property name="passable" type="bool" value="false"/>
  </properties>
 </tile>
 <tile id="8" type="hole">
  <properties>
   <property name="character" value="O"/>
   <property name="code" type="int" value="12"/>
   <property name="passable" type="bool" value="false"/>
  </properties>
 </tile>
 <tile id="9" type="conifer">
  <properties>
   <property name="character" value="P"/>
   <property name="code" type="int" value="13"/>
   <property name="passable" type="bool" value="false"/>
  </properties>
 </tile>
 <tile id="10" type="bush">
  <properties>
   <property name="character" value="B"/>
   <property name="code" type="int" value="14"/>
   <property name="passable" type="bool" value="false"/>
  </properties>
 </tile>
</tileset>
