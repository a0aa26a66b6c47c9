;; Wire paths for the contours of examples/die-plate.dxf, on layer WIRE:
;;   ./run cadhost --open examples/die-plate.dxf examples/wirepaths.lsp --save out/paths.dxf --svg out/paths.svg
;; (tzk_wpath threadPoint cutInPoint mode direction side shiftEntry moveThreadPoint layer
;;            eraseFlag leadLength [oilWidth oilHeight entryFraction arcLeadFlag])
;; A threading point equal to the cut-in point asks for the threading point to be placed at the
;; lead length from the contour; the answer is the new path, or nil.
(progn (princ "Wire paths") (princ))
(progn (princ "  plate outline, cut outside, clockwise:") (princ))
(setq outline (tzk_wpath '(60 0) '(60 0) 0 0 "O" "N" "N" "WIRE" "N" 5.0))
(progn (princ "  punch opening, from its centre, oil hole 1.2 x 0.4, counter-clockwise:") (princ))
(setq opening (tzk_wpath '(60 40) '(60 52) 1 1 "I" "N" "N" "WIRE" "N" 3.0 1.2 0.4))
(progn (princ "  slot, cut inside, clockwise:") (princ))
(setq slot (tzk_wpath '(60 10) '(60 10) 0 0 "I" "N" "N" "WIRE" "N" 3.0))
(progn (princ "  dowel hole, a circle, counter-clockwise:") (princ))
(setq dowel (tzk_wpath '(110.12132034355964 42.12132034355964) '(110.12132034355964 42.12132034355964)
                       0 1 "I" "N" "N" "WIRE" "N" 2.0))
(progn (princ "Their cut direction and oil hole:") (princ))
(entget outline '("WIRDIR" "WIROIL"))
(entget opening '("WIRDIR" "WIROIL"))
(entget slot '("WIRDIR" "WIROIL"))
(entget dowel '("WIRDIR" "WIROIL"))
