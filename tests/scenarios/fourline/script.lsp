;; tzk_4line on three contours drawn here: a square punch cut in single mode at two points (its
;; pieces, lead paths and tags, the contour erased), a D-shaped opening cut backward on its arc
;; onto a layer the drawing lacks, a square cut in paired mode, a paired call whose odd and even
;; points do not pair up, and refusals.
(defun verts (e / out)
  (foreach g (entget e) (if (= (car g) 10) (setq out (cons (cdr g) out))))
  (reverse out))
(defun tag (e) (cdadr (assoc -3 (entget e '("WIRDIR")))))
(defun after (e / out)
  (while (setq e (entnext e)) (setq out (cons e out)))
  (reverse out))
(command "-LAYER" "M" "CONTOUR" "C" "3" "" "")
(command "-LAYER" "M" "WIRE" "C" "1" "" "")
(defun square (x y)
  (entmake (list '(0 . "LWPOLYLINE") '(100 . "AcDbEntity") '(8 . "CONTOUR") '(100 . "AcDbPolyline") '(90 . 4)
                 '(70 . 1) (list 10 x y) (list 10 (+ x 20) y) (list 10 (+ x 20) (+ y 20)) (list 10 x (+ y 20))))
  (entlast))
;; Single mode, forward (the square runs counter-clockwise, direction 1), tab 2, entry 1, exit 1.5,
;; overlap 0.5: two pieces, then two lead paths; the square is erased.
(setq sq (square 0 0))
(tzk_4line sq 2 1 1.5 1 "I" "WIRE" "Y" 0.5 0 "S" '(20 10) '(10 0))
(setq made (after sq))
(length made)
(mapcar 'verts made)
(mapcar 'tag made)
(entget sq)
;; The D: its right side a half circle about (60,10), radius 10. Backward at (70,10), tab 30 and
;; overlap 15 degrees of the arc; no layer NOPE, so the paths take the contour's layer and colour.
(entmake '((0 . "LWPOLYLINE") (100 . "AcDbEntity") (8 . "CONTOUR") (62 . 3) (100 . "AcDbPolyline") (90 . 4) (70 . 1)
           (10 40 0) (10 60 0) (42 . 1.0) (10 60 20) (10 40 20)))
(setq d (entlast))
(tzk_4line d 5.235987755982989 1 1 0 "I" "NOPE" "N" 2.6179938779914944 0 "S" '(70 10))
(setq made (after d))
(mapcar '(lambda (e) (list (cdr (assoc 8 (entget e))) (cdr (assoc 62 (entget e))))) made)
;; Paired: (10 40) and (10 60) odd, (20 50) and (0 50) even.
(setq pq (square 0 40))
(tzk_4line pq 2 1 1.5 1 "I" "WIRE" "N" 0.5 0 "P" '(10 40) '(20 50) '(10 60) '(0 50))
(setq made (after pq))
(length made)
(mapcar 'verts made)
;; Three points: two odd, one even. Nothing is built and the next paired call starts even.
(setq odd3 (square 40 40))
(tzk_4line odd3 2 1 1.5 1 "I" "WIRE" "Y" 0.5 0 "P" '(50 40) '(60 50) '(50 60))
(after odd3)
(tzk_4line odd3 2 1 1.5 1 "I" "WIRE" "N" 0.5 0 "P" '(60 50) '(50 40))
(mapcar 'verts (after odd3))
;; Refusals and passes: a point off the contour, a side that is no text, a list without its mode.
(tzk_4line odd3 2 1 1.5 1 "I" "WIRE" "N" 0.5 0 "S" '(45 45))
(tzk_4line odd3 2 1 1.5 1 7 "WIRE" "N" 0.5 0 "S" '(50 40))
(tzk_4line odd3 2 1 1.5 1 "I" "WIRE" "N" 0.5)
(tzk_4line "odd3")
