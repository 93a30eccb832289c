:KARVEL_INI
wallpaper=TYPE WALL.TXT > CON
shadow=on
{ 0}
[&One]
ID=1
[&Two]
ID=2
:END_KARVEL_INI
