;; Corner-rounded wire paths with corner reliefs for examples/die-plate.dxf, on layer WIRE:
;;   ./run cadhost --open examples/die-plate.dxf examples/cornerpaths.lsp --save out/cornerpaths.dxf --svg out/cornerpaths.svg
;; (tzk_pstr contours convexLimit convexRadius concaveLimit concaveRadius acuteAngle acutePush
;;           eraseSource layer lineCornerMode leadInJoints arcRadiusThreshold reliefMode reliefSize1
;;           reliefSize2 [shortSideFactor tangencyTolerance reliefSize3 maxThreadingDistance
;;           minEntrySide relocateCount relocateMode minEntryArcRadius])
;; Each contour (a polyline or a wire path) gives a new path with its corners rounded or made
;; sharp; the sharp convex corners can take a relief: 1 arc notch, 2 V notch, 3 slot, 5 overrun,
;; or 4 only lists them in #opoint. The answer is the set of new paths. docs/functions.md has more.
(defun say (text) (princ (strcat text "\n")) (princ))
(defun show (paths / e)
  (setq e (entget (ssname paths 0) '("WIRDIR")))
  (print (list (cdr (assoc 8 e)) (cdr (assoc 90 e)) (cdr (assoc 10 e)) (cdr (assoc -3 e))))
  (princ))
(setq opening (ssname (ssget ":E" '(40 40)) 0))
(say "Relief corners")
(say "  the punch opening's sharp convex corners (mode 4); the key's concave corners are not among them:")
;; Mode 4 still makes a path, here a sharp copy of the opening: only the list is wanted, so the
;; copy is erased at once.
(progn (entdel (ssname (tzk_pstr opening 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 4 1 0.5) 0)) #opoint)
(say "Arc notches")
(say "  the opening's wire path, each of those corners relieved 1 along its sides and 0.5 past it,")
(say "  both ends blended with radius 0.2; the lead-in and WIRDIR stay, the first path is erased:")
(setq path (tzk_wpath '(60 40) '(60 52) 0 1 "I" "N" "N" "WIRE" "N" 3.0))
(show (setq relieved (tzk_pstr path 0 0 0 0 30 0.5 "Y" "WIRE" "A" "Y" 0 1 1 0.5 0.4 0.5 0.2)))
;; The first path is gone ("Y" erased it):
(entget path)
(say "Rounded corners")
(say "  the plate outline's path, cut outside: its corner radius 6 made 3 (fillets up to 6 are redone):")
(setq outline (tzk_wpath '(-3 40) '(0 40) 0 1 "O" "N" "N" "WIRE" "N" 3.0))
(show (setq rounded (tzk_pstr outline 6 3 0 0 30 0.5 "Y" "WIRE" "A" "Y" 0 0 0 0)))
