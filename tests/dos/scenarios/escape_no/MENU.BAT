:KARVEL_INI
exitprompt=on
shadow=on
{ 0}
[&File]
SUB=1
ACCEL=55
[&Edit]
ID=5
ACCEL=F2
[Chec&k]
ID=7
CHECK=on+1
[---]
[E&xit]
ID=300
{ 1}
[&Copy]
ID=3
[&More]
SUB=2
{ 2}
[&Deep]
ID=42
ACCEL=F5
[&Twelve]
ID=12
ACCEL=F11
:END_KARVEL_INI
