;; tzk_sslbush: the set of what lies inside a boundary, shown by its members' layers.
(defun members (ss / i out)
  (setq i 0)
  (while (< i (sslength ss))
    (setq out (cons (cdr (assoc 8 (entget (ssname ss i)))) out))
    (setq i (1+ i)))
  (reverse out))
;; Crossing members, the point and the boundary's twin stay out; a reference on the side is in.
(setq square (ssname (ssget "X" '((8 . "BOUND"))) 0))
(members (tzk_sslbush square))
;; Around a circle: the corner of its box is outside it.
(setq ring (ssname (ssget "X" '((8 . "RING"))) 0))
(members (tzk_sslbush ring))
;; A text is no boundary, and an argument that is no entity name is refused: empty sets.
(sslength (tzk_sslbush (ssname (ssget "X" '((8 . "IN-TEXT"))) 0)))
(sslength (tzk_sslbush "2F"))
(sslength (tzk_sslbush))
