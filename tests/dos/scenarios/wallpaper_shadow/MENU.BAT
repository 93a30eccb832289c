:KARVEL_INI
wallpaper=TYPE WALL.TXT > CON
shadow=on
attr_wall=1e
{ 0}
[&Sub]
SUB=1
[&Two]
ID=2
{ 1}
[&Inner]
ID=9
[Inner &too]
ID=8
:END_KARVEL_INI
