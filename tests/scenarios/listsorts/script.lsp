;; The list sorts as a table-making program calls them.
;; Drawing numbers by value: equal values dropped, then kept with flag 1.
(tzk_sortstr '("10" "9.5" "010"))
(tzk_sortstr '("10" "9.5" "010") 1)
(tzk_sortstr '("10" "10.0" "5") "1")
;; Hole centres by distance from the first; the repeated first point once.
(tzk_sortpoint '((12 40) (108 40) (15 15) (12 40)))
(tzk_sortpoint '(0 0) '(2 0) '(0 2) '(1 0))
;; A bill of material: equal rows merged, whatever their case.
(setq bom (tzk_sortbom '((2.0 1.0 "pin" "D6") (1 5 "screw" "M8") (2.0 1.0 "PIN" "d6") (1.0 2.0 "plate" "S50C"))))
(foreach row bom (princ (strcat "\n" (nth 2 row) " x" (itoa (last row)))))
(tzk_sortbom '((1.0 1.0 "a") (1.0 1.0 "a" "b")))
(tzk_sortbom '((1.0 "x" "a")))
(tzk_sortbom "rows")
