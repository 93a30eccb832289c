:KARVEL_INI
{ 0}
[&a]
ID=3
[&b]
ID=4
:END_KARVEL_INI
