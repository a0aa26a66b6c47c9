;; Wire paths for the contours and the dowel holes of examples/die-plate.dxf, on layer WIRE:
;;   ./run cadhost --open examples/die-plate.dxf examples/wirepaths.lsp --save out/paths.dxf --svg out/paths.svg
;; (tzk_wpath threadPoint cutInPoint mode direction side shiftEntry moveThreadPoint layer
;;            eraseFlag leadLength [oilWidth oilHeight entryFraction arcLeadFlag])
;; A threading point equal to the cut-in point asks for the threading point to be placed at the
;; lead length from the contour; the answer is the new path, or nil. docs/functions.md has more.
(defun say (text) (princ (strcat text "\n")) (princ))
(say "Wire paths")
(say "  plate outline, cut outside, clockwise:")
(setq outline (tzk_wpath '(60 0) '(60 0) 0 0 "O" "N" "N" "WIRE" "N" 5.0))
(say "  punch opening, from its centre, oil hole 1.2 x 0.4, counter-clockwise:")
(setq opening (tzk_wpath '(60 40) '(60 52) 1 1 "I" "N" "N" "WIRE" "N" 3.0 1.2 0.4))
(say "  slot, cut inside, clockwise:")
(setq slot (tzk_wpath '(60 10) '(60 10) 0 0 "I" "N" "N" "WIRE" "N" 3.0))
;; The dowel holes are the circles of radius 3; each is entered at 45 degrees on its edge.
(say "  dowel holes, circles, counter-clockwise:")
(setq holes (ssget "X" '((0 . "CIRCLE") (8 . "HOLES")))
      i 0
      dowels nil)
(repeat (sslength holes)
  (setq hole (entget (ssname holes i))
        i (1+ i))
  (if (equal (cdr (assoc 40 hole)) 3.0 1e-9)
    (progn
      (setq entry (polar (cdr (assoc 10 hole)) (/ pi 4) (cdr (assoc 40 hole))))
      (setq dowels (cons (tzk_wpath entry entry 0 1 "I" "N" "N" "WIRE" "N" 2.0) dowels)))))
(setq dowels (reverse dowels))
(length dowels)
(say "Their cut direction and oil hole:")
(foreach path (append (list outline opening slot) dowels)
  (print (cdr (assoc -3 (entget path '("WIRDIR" "WIROIL")))))
  (princ))
