;; CONVERTELLIPSE: the arc count (below 16 is 16), erase the source (Enter is Yes), one pick per
;; ellipse, "" ends the picks.
(setq full (ssname (ssget "X" '((8 . "FULL"))) 0))
(setq arc (ssname (ssget "X" '((8 . "ARC"))) 0))
(setq flip (ssname (ssget "X" '((8 . "FLIP"))) 0))
(setq round (ssname (ssget "X" '((8 . "ROUND"))) 0))
;; The whole ellipse: a closed polyline of 16 arcs on its layer and colour; the ellipse is erased.
(command "CONVERTELLIPSE" 16 "" full "")
(progn (setq pl (entget (entlast))) (princ))
(list (cdr (assoc 8 pl)) (cdr (assoc 62 pl)) (cdr (assoc 90 pl)) (cdr (assoc 70 pl)))
(entget full)
;; 10 arcs is 16; both arcs are kept. The one drawn about -Z stays below its major axis.
(command "CONVERTELLIPSE" 10 "N" arc flip "")
(sslength (ssget "X" '((0 . "ELLIPSE"))))
(sslength (ssget "X" '((0 . "LWPOLYLINE"))))
;; A circle is refused and the picks go on; a missed pick asks again; the answers come from
;; answers.txt (24 arcs, keep the source, the circle, a miss, the flipped arc, Enter).
(command "CONVERTELLIPSE")
(sslength (ssget "X" '((0 . "LWPOLYLINE"))))
(cdr (assoc 90 (entget (entlast))))
