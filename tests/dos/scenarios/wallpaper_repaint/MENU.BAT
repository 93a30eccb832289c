:KARVEL_INI
wallpaper=WALL.BAT
{ 0}
[&Sub]
SUB=1
[&Two]
ID=2
{ 1}
[&Inner]
ID=9
:END_KARVEL_INI
