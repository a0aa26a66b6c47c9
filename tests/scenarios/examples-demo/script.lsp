;; After the examples: one path per contour and dowel hole on WIRE, each a threading point and a
;; closed loop back to its first vertex.
(defun points (e / out)
  (foreach g (entget e) (if (= (car g) 10) (setq out (cons (cdr g) out))))
  (reverse out))
(setq paths (ssget "X" '((8 . "WIRE"))) i 0 closed 0)
(repeat (sslength paths)
  (setq p (points (ssname paths i)) i (1+ i))
  (if (equal (cadr p) (last p) 1e-9) (setq closed (1+ closed))))
(list (sslength paths) closed)
