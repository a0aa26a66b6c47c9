;; tzk_wpath on circles: the circle becomes a temporary two-arc contour, the path is built on it
;; and its quarter arc merged into the entry arc; "WIRDIR" carries the diameter.
;; Radius 5, cut-in (5,0), counter-clockwise: two half circles through (-5,0).
(setq ccw (tzk_wpath '(5 0) '(5 0) 0 1 "I" "N" "N" "WIRE" "N" 3.0))
(entget ccw '("WIRDIR" "WIROIL"))
;; Clockwise with an oil hole.
(setq cw (tzk_wpath '(25 0) '(25 0) 1 0 "I" "N" "N" "WIRE" "N" 3.0))
(entget cw '("WIRDIR" "WIROIL"))
;; Radius 0.4 with the threading point at its centre: a vertex of the temporary contour lies
;; within half the oil width of the cut-in point and becomes the entry; the lead-in stays
;; straight and the path has no oil hole (height 0).
(setq small (tzk_wpath '(40 0) '(40.4 0) 1 1 "I" "N" "N" "WIRE" "N" 3.0))
(entget small '("WIRDIR" "WIROIL"))
;; Radius 0.25 with the threading point on the cut-in point: no start cut angle, no path, and
;; the temporary contour does not stay behind.
(tzk_wpath '(50.25 0) '(50.25 0) 1 1 "I" "N" "N" "WIRE" "Y" 3.0)
;; Radius 3, the circle erased.
(setq gone (tzk_wpath '(63 0) '(63 0) 0 1 "I" "N" "N" "WIRE" "yes" 2.0))
(sslength (ssget "X" '((0 . "CIRCLE"))))
(sslength (ssget "X" '((0 . "LWPOLYLINE"))))
