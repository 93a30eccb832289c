@echo off
rem A menu of its own: the launcher reads the block after "exit /b" below,
rem shows it, and ends with the chosen item's number; this batch file runs
rem the item and starts the launcher again. The tests of "if errorlevel"
rem go from the highest code down, since each holds for that code and above.
setlocal
set here=%~dp0
rem Unpacked from the download, the programs lie beside this file.
if not defined KARVEL if exist "%here%karvel.exe" set KARVEL=%here%karvel.exe
if not defined TOBRIN if exist "%here%tobrin.exe" set TOBRIN=%here%tobrin.exe
if not defined STATE if exist "%here%karvel.exe" set STATE=%here%demo-state.txt
if not defined KARVEL set KARVEL=%here%..\build-windows\karvel.exe
if not defined TOBRIN set TOBRIN=%here%..\build-windows\tobrin.exe
if not defined STATE set STATE=%here%..\build-windows\demo-state.txt
if not exist "%STATE%" copy "%here%karvel-state.txt" "%STATE%" > nul
cd /d "%here%"
rem The launcher itself never clears: its background covers all but the last column.
cls

:menu
"%KARVEL%" "%~f0" "%STATE%"
if errorlevel 256 goto unknown
if errorlevel 255 goto failed
if errorlevel 100 goto unknown
if errorlevel 99 goto bye
if errorlevel 9 goto unknown
if errorlevel 8 goto timer
if errorlevel 7 goto dryrun
if errorlevel 6 goto backup
if errorlevel 5 goto processes
if errorlevel 4 goto sysinfo
if errorlevel 3 goto calendar
if errorlevel 2 goto disk
if errorlevel 1 goto digest
rem 0, or a run ended by Ctrl-Break or a closing window.
goto bye

:digest
cls
"%TOBRIN%" capture.log
goto pause
:disk
cls
dir
goto pause
:calendar
cls
date /t
time /t
goto pause
:sysinfo
cls
ver
goto pause
:processes
cls
tasklist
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
ping -n 3 127.0.0.1 > nul
goto menu
:unknown
echo No action for exit code %ERRORLEVEL%.
goto menu
:failed
echo karvel failed (exit code 255).
exit /b 255
:pause
echo.
echo -- Enter: back to the menu --
pause > nul
goto menu
:bye
echo Bye.
exit /b 0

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
info=karvel-info.txt
{ 0}
[&Mail digest (tobrin)]
ID=1
ACCEL=F2
[&Disk usage]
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
[&System info]
ID=4
[&Processes]
ID=5
[---]
[タイマー(&W)]
ID=8
AFTER=3
:END_KARVEL_INI
