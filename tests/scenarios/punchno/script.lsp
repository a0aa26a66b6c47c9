;; tzk_punch_no: the outlines of a set numbered by position or size, one number per group of
;; equal area, written as "WIR". Each line of `show` is an outline's lower left corner (its
;; first vertex) and its number, in the order of the drawing.
(defun show (ss / i e)
  (setq i 0)
  (repeat (sslength ss)
    (setq e (entget (ssname ss i) '("WIR")))
    (print (list (cdr (assoc 0 e)) (cdr (assoc 10 e)) (cdr (cadr (assoc -3 e)))))
    (setq i (1+ i)))
  (princ))
(setq all (ssget "X" '((8 . "PUNCH"))))
(sslength all)
;; Smallest first: the three outlines of area 4 share 1, the numbered one keeps "OLD" 99 but
;; takes 2, the round punch 3, the large square 4. The line takes no number.
(tzk_punch_no all "S" "P" 1 "N")
(show all)
;; Left to right from 10, every number written again: the outlines of area 4 still share one.
(tzk_punch_no all "l" "L-" 10 "Y")
(show all)
;; Four groups from 32766 would pass 32767: refused, nothing changes.
(tzk_punch_no all "U" "U-" 32766 "Y")
(cdr (cadr (assoc -3 (entget (ssname all 0) '("WIR")))))
;; The set is still the caller's; an empty one numbers nothing.
(sslength all)
(tzk_punch_no (ssadd) "S" "P" 1 "Y")
;; Argument errors.
(tzk_punch_no)
(tzk_punch_no (ssname all 0) "S" "P" 1 "Y")
(tzk_punch_no all "S" 5 1 "Y")
(tzk_punch_no all "S" "P" "1" "Y")
(tzk_punch_no all "S" "P" 1)
