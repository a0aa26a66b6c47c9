(nosuch 1)
(tzk_wpath '(0 0) '(0 0) 0 0 "I" "N" "N" "WIRE" "N" 3.0)
(1 2)
("str" 1)
