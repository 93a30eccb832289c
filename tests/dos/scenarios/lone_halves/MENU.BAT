:KARVEL_INI
wallpaper="ÅEÅE"
locate=5,3
shadow=on
{ 0}
[&Sub]
SUB=1
[&Two]
ID=2
{ 1}
[&Inner]
ID=9
:END_KARVEL_INI
