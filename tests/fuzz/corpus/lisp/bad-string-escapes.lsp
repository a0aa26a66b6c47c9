(princ "esc \e \\ \q")
"trailing backslash \