:KARVEL_INI
shadow=on
attr_normal=1f
attr_cursor=4e
{ 0}
[&One]
ID=1
[&Two]
ID=2
[Th&ree]
ID=3
:END_KARVEL_INI
