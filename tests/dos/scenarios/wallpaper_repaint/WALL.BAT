@echo off
cls
type WALL.TXT > CON
