@echo off
rem The demo on DOS. The launcher reads the block after ":end" below from
rem this batch file itself (%0 is its name as typed; the launcher adds .BAT),
rem shows it, and ends with the chosen item's number; "if errorlevel n" holds
rem for n and every code above it, so the tests go from the highest down.
rem Copy KARVEL.EXE, TOBRIN.EXE, this file, KINFO.TXT, KSTATE.TXT and
rem CAPTURE.LOG into one folder (make dos puts them into build-dos) and start
rem KDEMO there.
if not exist KSTATE.TXT goto nostate
cls

:menu
KARVEL.EXE %0 KSTATE.TXT
if errorlevel 255 goto failed
if errorlevel 100 goto unknown
if errorlevel 99 goto bye
if errorlevel 9 goto unknown
if errorlevel 8 goto timer
if errorlevel 7 goto dryrun
if errorlevel 6 goto backup
if errorlevel 5 goto memory
if errorlevel 4 goto sysinfo
if errorlevel 3 goto calendar
if errorlevel 2 goto disk
if errorlevel 1 goto digest
rem 0: Quit, or Escape answered with Yes.
goto bye

:digest
cls
TOBRIN.EXE CAPTURE.LOG
goto pause
:disk
cls
dir /w
goto pause
:calendar
cls
echo.|date
echo.|time
goto pause
:sysinfo
cls
ver
goto pause
:memory
cls
mem
goto pause
:backup
cls
echo Backup: the real run (the check mark is off).
goto pause
:dryrun
cls
echo Backup: a dry run only (CHECK=on+1 adds 1 to the item's number).
goto pause
:timer
cls
echo The timed item came due, so the launcher chose it by itself.
goto menu
:unknown
echo No action for this exit code.
goto menu
:nostate
echo KSTATE.TXT is missing: copy it here first.
goto end
:failed
echo KARVEL.EXE failed (exit code 255).
goto end
:pause
echo.
echo -- a key: back to the menu --
pause > nul
goto menu
:bye
echo Bye.
goto end

:KARVEL_INI
locate=4,3
shadow=on
currenttimedisp=on
escape2top=off
exitprompt=on
wallpaper="karvel・・・・\n"
attr_wall=08
attr_cursor=1f
attr_infotxt=0b
info=KINFO.TXT
{ 0}
[&Mail digest (TOBRIN)]
ID=1
ACCEL=F2
[&Disk]
ID=2
[&Calendar]
ID=3
[&Tools]
SUB=1
[---]
[&Backup]
ID=6
CHECK=on+1
[&Quit]
ID=99
{ 1}
[&System version]
ID=4
[&Memory]
ID=5
[---]
[タイマー(&W)]
ID=8
AFTER=3
:END_KARVEL_INI
:end
