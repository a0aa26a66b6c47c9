;; tzk_pstr rounding corners: two squares turning either way and an L with a concave corner in
;; one call, a rectangle too thin for its radius, a wire path that keeps its lead-in and "WIRDIR",
;; and the calls that make nothing.
(defun show (set / i e)
  (setq i 0)
  (repeat (sslength set)
    (setq e (entget (ssname set i))
          i (1+ i))
    ;; Layer, vertex count, closed flag and first vertex (to 4 places: check.py reads the rest).
    (print (list (cdr (assoc 8 e)) (cdr (assoc 90 e)) (cdr (assoc 70 e))
                 (mapcar '(lambda (c) (rtos c 2 4)) (cdr (assoc 10 e))))))
  (princ))
;; Convex corners radius 1, concave radius 0.5; no relief. The L's "KV_NOTE" data goes with it.
(setq round (ssget "X" '((8 . "ROUND"))))
(sslength (setq paths (tzk_pstr round 0 1 0 0.5 30 0.5 "N" "OUT" "A" "Y" 0 0 0 0)))
(show paths)
(cdr (assoc -3 (entget (ssname paths 2) '("KV_NOTE"))))
;; The set handed in is freed by the call.
(sslength round)
;; Radius 5 on a rectangle 1 high, given as an entity name: each arc starts 0.5 from its corner,
;; so the short sides become half circles. "yes" does not erase the source.
(sslength (setq thin (tzk_pstr (ssname (ssget "X" '((8 . "THIN"))) 0) 0 "5" 0 0 30 0.5 "yes" "OUT" "A" "Y" 0 0 0 0)))
(show thin)
(sslength (ssget "X" '((8 . "THIN"))))
;; A wire path round the square from (85,5), entered at (85,0), counter-clockwise: rounded with
;; radius 1, kept on its own layer, its "WIRDIR" copied; "y" erases the source path.
(cdr (assoc 10 (entget (setq wire (tzk_wpath '(85 5) '(85 0) 0 1 "I" "N" "N" "WIRE" "N" 3.0)))))
(sslength (setq rounded (tzk_pstr wire 0 1 0 0 30 0.5 "y" "bylayer_straken" "A" "Y" 0 0 0 0)))
(show rounded)
(assoc -3 (entget (ssname rounded 0) '("WIRDIR")))
(entget wire)
;; An oil-hole path round the same square, entered at (85,10): with "n" for its entry joints the
;; two concave joints beside the oil hole stay sharp (with "Y" they would take the concave radius
;; 0.1) while the corners are rounded; "WIROIL" goes with "WIRDIR". The source stays.
(cdr (assoc 10 (entget (setq oil (tzk_wpath '(85 5) '(85 10) 1 1 "I" "N" "N" "WIRE" "N" 3.0 1.2 0.4)))))
(sslength (setq oiled (tzk_pstr oil 0 1 0 0.1 30 0.5 "N" "OUT" "A" "n" 0 0 0 0)))
(show oiled)
(equal (assoc -3 (entget (ssname oiled 0) '("WIRDIR" "WIROIL"))) (assoc -3 (entget oil '("WIRDIR" "WIROIL"))))
;; Nothing made: 14 arguments, "nan" read as a number, an infinity, a radius given as a list.
;; The caller's set stays the caller's.
(sslength (setq keep (ssget "X" '((8 . "ROUND")))))
(sslength (tzk_pstr keep 0 1 0 0.5 30 0.5 "N" "OUT" "A" "Y" 0 0 0))
(sslength (tzk_pstr keep 0 "nan" 0 0.5 30 0.5 "N" "OUT" "A" "Y" 0 0 0 0))
(sslength (tzk_pstr keep 0 1 0 0.5 30 1e309 "N" "OUT" "A" "Y" 0 0 0 0))
(sslength (tzk_pstr keep 0 '(1 2) 0 0.5 30 0.5 "N" "OUT" "A" "Y" 0 0 0 0))
(sslength keep)
