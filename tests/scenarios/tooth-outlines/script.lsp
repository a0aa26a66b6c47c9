;; tzk_spop on each kind of element, onto layer TEETH.
(setq oct (ssname (ssget "X" '((0 . "LWPOLYLINE"))) 0))
;; The line: five teeth of pitch 10, 2 deep, on its right; the line stays.
(tzk_spop (ssget "X" '((0 . "LINE"))) 10 2 "TEETH" "N" "1" "S")
(cdr (assoc 90 (entget (entlast))))
;; The circle, run clockwise with ten teeth inside; "y" erases it.
(tzk_spop (ssget "X" '((0 . "CIRCLE"))) 3 1 "TEETH" "y" "1" "S")
(cdr (assoc 90 (entget (entlast))))
(ssget "X" '((0 . "CIRCLE")))
;; The arc drawn from below: three teeth on its right, inside, as it runs clockwise.
(tzk_spop (ssget "X" '((0 . "ARC"))) 5 1 "TEETH" "N" "1" "S")
(cdr (assoc 90 (entget (entlast))))
;; Part mode, wrapped: vertices 2 to 5 through 7, so segments 2-3, 3-4 and 4-5 stay plain.
(tzk_spop oct 10 2 "TEETH" "N" "2" "S" '(240 0) '(220 40) '(200 20))
(cdr (assoc 90 (entget (entlast))))
;; Vertices 2 and 5 alone are neither neighbours nor a wrapped stretch: refused.
(tzk_spop oct 10 2 "TEETH" "N" "2" "S" '(220 40) '(240 0))
;; A pitch of 0: the usage line.
(tzk_spop oct 0 2 "TEETH" "N" "1" "S")
;; Four outlines on TEETH; the line, the arc and the outline stay on PARTS.
(sslength (ssget "X" '((8 . "TEETH"))))
(sslength (ssget "X" '((8 . "PARTS"))))
