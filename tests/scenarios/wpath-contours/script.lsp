;; tzk_wpath on polylines: a placed threading point, an oil hole with item 11 given as a string,
;; an arc entry from a given threading point, and the calls that make nothing.
;; The square, cut inside from (5,0), counter-clockwise: the threading point 3 inside.
(setq plain (tzk_wpath '(5 0) '(5 0) 0 1 "I" "N" "N" "WIRE" "N" 3.0))
(entget plain '("WIRDIR" "WIROIL"))
;; Mode "1" as a string, clockwise; item 11 is no number, so the oil width stays 1.2 and the
;; height 0.3 is still read; the flags in lower case.
(setq oil (tzk_wpath '(5 10) '(5 10) "1" 0 "i" "n" "n" "WIRE" "n" 2 "x" 0.3 0.25 "y"))
(entget oil '("WIRDIR" "WIROIL"))
;; The half disc, entered on its arc from a threading point inside; mode 2 always makes the
;; oil hole; the half disc is erased.
(setq dome (tzk_wpath '(45 2) '(45 5) 2 1 "I" "N" "N" "WIRE" "Y" 3.0))
(entget dome '("WIRDIR" "WIROIL"))
;; On a corner with the threading point on the cut-in point: no start cut angle.
(tzk_wpath '(10 10) '(10 10) 0 1 "I" "N" "N" "WIRE" "N" 3.0)
;; Nothing there; a point entity; nine items; a lead length given as a string.
(tzk_wpath '(100 100) '(100 100) 0 1 "I" "N" "N" "WIRE" "N" 3.0)
(tzk_wpath '(70 5) '(70 5) 0 1 "I" "N" "N" "WIRE" "N" 3.0)
(tzk_wpath '(5 0) '(5 0) 0 1 "I" "N" "N" "WIRE" "N")
(tzk_wpath '(5 0) '(5 0) 0 1 "I" "N" "N" "WIRE" "N" "3")
