:KARVEL_INI
currenttimedisp=on
wallpaper="."
{ 0}
[&Alpha]
ID=4
AFTER=1
[&Beta]
ID=6
:END_KARVEL_INI
