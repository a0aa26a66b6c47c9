;; tzk_2pr through the console: two lines through FILLET (its settings put back), one polyline
;; rounded across a segment, one closed by the wrap with a text radius, a line joined to a
;; polyline; then the calls that change nothing: every try failing, a corner that cannot be
;; made, nothing at the first point, bad arguments.
;; Vertices and bulges to six decimals, so no rounding noise shows.
(defun r6 (v)
  (if (listp v) (mapcar 'r6 v) (/ (fix (+ (* v 1e6) (if (minusp v) -0.5 0.5))) 1e6)))
(defun verts (e / out)
  (foreach g (entget e) (if (member (car g) '(10 42)) (setq out (cons (r6 (cdr g)) out))))
  (reverse out))
(setvar "FILLETRAD" 0.5)
(setvar "TRIMMODE" 0)
(tzk_2pr '(5 0) '(10 5) 2)
(getvar "FILLETRAD")
(getvar "TRIMMODE")
(sslength (ssget "X" '((0 . "ARC"))))
;; The chamfer between segments 1 and 3 goes; the corner at (30,10) is rounded with radius 2.
(tzk_2pr '(30 6) '(24 10) 2)
(verts (ssname (ssget "X" '((0 . "LWPOLYLINE"))) 0))
;; The first point near the Z's start: it closes, and the corner across its ends, (40,10), is
;; rounded with the text's integer, 3.
(tzk_2pr '(40 4) '(46 10) "3.7")
(setq z (ssname (ssget "X" '((0 . "LWPOLYLINE"))) 1))
(cdr (assoc 70 (entget z)))
(verts z)
;; The line becomes a polyline, the two are joined and rounded; only the joined one is left.
(setq before (sslength (ssget "X")))
(tzk_2pr '(67 0) '(70 5) 2)
(- before (sslength (ssget "X")))
(verts (entlast))
;; Nothing is changed by these.
(setq before (sslength (ssget "X")))
(tzk_2pr '(87 0) '(90 5) 0)
(tzk_2pr '(102 0) '(102 10) 1)
(tzk_2pr '(200 200) '(102 10) 1)
(tzk_2pr '(5 0) '(10 5) -1)
(tzk_2pr '(5 0) '(10 5))
(tzk_2pr "5,0" '(10 5) 1)
(= before (sslength (ssget "X")))
(setq u (ssname (ssget "X" '((0 . "LWPOLYLINE"))) 3))
(cdr (assoc 70 (entget u)))
(verts u)
