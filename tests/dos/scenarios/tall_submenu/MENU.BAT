:KARVEL_INI
shadow=on
{ 0}
[&Big]
SUB=1
[E&xit]
ID=99
{ 1}
[Item 01]
ID=1
[Item 02]
ID=2
[Item 03]
ID=3
[Item 04]
ID=4
[Item 05]
ID=5
[Item 06]
ID=6
[Item 07]
ID=7
[Item 08]
ID=8
[Item 09]
ID=9
[Item 10]
ID=10
[Item 11]
ID=11
[Item 12]
ID=12
[Item 13]
ID=13
[Item 14]
ID=14
[Item 15]
ID=15
[Item 16]
ID=16
[Item 17]
ID=17
[Item 18]
ID=18
[Item 19]
ID=19
[Item 20]
ID=20
[Item 21]
ID=21
[Item 22]
ID=22
:END_KARVEL_INI
