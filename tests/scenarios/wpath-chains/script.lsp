;; tzk_wpath on a line or arc: the touching pieces are chained into a contour (the drawing is
;; zoomed to its extents meanwhile) and the path is built on it.
;; Four lines, cut inside from (5,0), the lines erased.
(setq square (tzk_wpath '(5 0) '(5 0) 0 1 "I" "N" "N" "WIRE" "Y" 3.0))
(entget square '("WIRDIR" "WIROIL"))
;; A line and a half circle, clockwise with an oil hole; the pieces stay.
(setq dome (tzk_wpath '(25 0) '(25 0) 1 0 "I" "N" "N" "WIRE" "N" 2.0))
(entget dome '("WIRDIR" "WIROIL"))
;; A line, an open polyline and a line back: the polyline joins the chain with its vertices; all
;; three pieces are erased.
(setq mixed (tzk_wpath '(45 0) '(45 0) 0 1 "I" "N" "N" "WIRE" "Y" 3.0))
(entget mixed '("WIRDIR" "WIROIL"))
;; The second square picked with the threading point on a corner: no path, so the lines stay
;; (even with "Y") and the temporary chain goes.
(tzk_wpath '(60 0) '(60 0) 0 1 "I" "N" "N" "WIRE" "Y" 3.0)
;; A lone line chains to nothing.
(tzk_wpath '(85 0) '(85 0) 0 1 "I" "N" "N" "WIRE" "Y" 3.0)
(sslength (ssget "X" '((0 . "LINE"))))
(sslength (ssget "X" '((0 . "LWPOLYLINE"))))
