;; Offsets and an oil hole for examples/die-plate.dxf, after examples/autopaths.lsp has made its
;; paths (the first of `paths` is the punch opening's, the second the slot's):
;;   ./run cadhost --open examples/die-plate.dxf examples/autopaths.lsp examples/offsets.lsp --save out/offsets.dxf --svg out/offsets.svg
;; (tzk_op_offset ename distance any layer eraseFlag [copyFlag leadInFlag])
;; (tzk_arpoil ss mode width height holeRadius)
;; docs/functions.md has more.
(defun say (text) (princ (strcat text "\n")) (princ))
(defun show (ename apps / data)
  (setq data (entget ename apps))
  (print (list (cdr (assoc 8 data)) (cdr (assoc 90 data)) (cdr (assoc 10 data)) (cdr (assoc -3 data))))
  (princ))
(say "Offsets")
(say "  the punch: the opening 0.2 inside, closed, on WIRE, linked to the opening by KX_ANG_OFFSET:")
(setq opening (ssname (ssget ":E" '(40 40)) 0))
(setq punch (tzk_op_offset opening -0.2 nil "WIRE" "N" "Y" "N"))
(show punch '("KX_ANG_OFFSET"))
(say "  the opening's path 0.1 outside, for a finer wire: same threading point, WIRDIR copied:")
(setq finer (tzk_op_offset (ssname paths 0) 0.1 nil "WIRE" "N"))
(show finer '("WIRDIR"))
(say "Oil hole")
(say "  a notch 1.2 wide and 0.4 deep at the slot path's entry:")
(tzk_arpoil (ssname paths 1) "A" 1.2 0.4 0)
(show (ssname paths 1) '("WIROIL"))
