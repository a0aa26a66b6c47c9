;; CONVERTSPLINE: Enter erases the spline, the pick converts it through the R12 file, "" ends.
;; The polyline keeps the spline's layer and colour.
(setq curve (ssname (ssget "X" '((8 . "CURVE"))) 0))
(command "CONVERTSPLINE" "" curve "")
(entget curve)
(setq made (entlast))
(cdr (assoc 8 (entget made)))
(cdr (assoc 62 (entget made)))
;; A line is refused and asked again; N keeps the wave, Enter ends.
(setq wave (ssname (ssget "X" '((8 . "WAVE"))) 0))
(command "CONVERTSPLINE" "N" (ssname (ssget "X" '((8 . "EDGE"))) 0) wave "")
(cdr (assoc 8 (entget (entlast))))
(entdel (entlast))
;; tzk_spline: the wave is sampled and the ellipse goes through the ellipse batch, both on CUT;
;; the circle and the line stay, and "y" erases the two sources.
(setq ss (ssget "X" '((8 . "WAVE,LOOP,DISC,EDGE"))))
(tzk_spline ss 16 0.01 "CUT" "y")
(entget wave)
(sslength (ssget "X" '((8 . "CUT"))))
;; Refusals print their usage line and do nothing.
(tzk_spline)
(tzk_spline ss 20000 0.01 "CUT" "N")
(tzk_spline ss 16 "0.01" "CUT" "N")
(tzk_spline ss 16 0.01 "CUT")
