<?xml version="1.0" encoding="UTF-8"?>
<tileset name="ext" tilewidth="16" tileheight="16" spacing="1" margin="2">
 <image source="tiles.png" width="128" height="64"/>
 <tile id="3"><properties><property name="solid" value="1"/></properties></tile>
</tileset>
