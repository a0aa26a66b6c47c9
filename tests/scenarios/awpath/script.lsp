;; tzk_awpath through the console: one call over the whole drawing, its answer and the caller's
;; set it frees; which markers were used; then the calls that make nothing.
(defun show (set / i e)
  (setq i 0)
  (repeat (sslength set)
    (setq e (entget (ssname set i) '("WIRDIR"))
          i (1+ i))
    ;; The threading point, the direction digit and the size (a circle's diameter).
    (print (list (cdr (assoc 10 e))
                 (cdr (nth 2 (cadr (assoc -3 e))))
                 (cdr (nth 3 (cadr (assoc -3 e)))))))
  (princ))
(setq all (ssget "X"))
;; Polylines first, then circles above diameter 2; markers erased; clockwise; all as one set.
(setq paths (tzk_awpath all "m" "PC" 0 16 2 0 2 2 "y" 0 0 "I" "Y" "WIRE" "N" 3))
(sslength paths)
(show paths)
;; The set handed in is freed by the call.
(sslength all)
;; A's marker and its duplicate, B's circle, D's first point and E's point are gone; D's second
;; point stays.
(sslength (ssget "X" '((0 . "POINT"))))
(cdr (assoc 10 (entget (ssname (ssget "X" '((0 . "POINT"))) 0))))
(sslength (ssget "X" '((0 . "CIRCLE"))))
;; One entity name and "S": the first path only. G again, cut outside this time.
(setq g (ssname (ssget "X" '((0 . "CIRCLE") (8 . "HOLES"))) 2))
(cdr (assoc 40 (entget g)))
(setq one (tzk_awpath g "S" "C" 90 16 2 1 2 2 "N" 0 1 "O" "Y" "WIRE" "N" 2))
(cdr (assoc 10 (entget one)))
;; Nothing made: a start hole alone, a side that is neither I nor O, an integer beyond 32 bits,
;; a first argument that is no set.
(tzk_awpath (ssget "X" '((0 . "CIRCLE") (8 . "HOLES"))) "M" "C" 0 16 20 0 2 2 "N" 0 0 "I" "Y" "WIRE" "N" 3)
(tzk_awpath (ssget "X") "M" "PC" 0 16 2 0 2 2 "N" 0 0 "X" "Y" "WIRE" "N" 3)
(tzk_awpath (ssget "X") "M" "PC" 0 16 2 3e9 2 2 "N" 0 0 "I" "Y" "WIRE" "N" 3)
(tzk_awpath "all" "M" "PC" 0 16 2 0 2 2 "N" 0 0 "I" "Y" "WIRE" "N" 3)
