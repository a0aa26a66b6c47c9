;; Start holes and automatic wire paths for examples/die-plate.dxf: tzk_wcpw chooses and draws a
;; start hole for each contour inside the plate, then one tzk_awpath call makes the paths of the
;; punch opening, the slot and the six holes on layer WIRE, threaded at those start holes:
;;   ./run cadhost --open examples/die-plate.dxf examples/autopaths.lsp --save out/autopaths.dxf --svg out/autopaths.svg
;; (tzk_wcpw ss offCentreDia arcPenalty minSegment drawFlag direction side unused layer leadLength
;;           oilWidth oilHeight clearanceRadius cutInFraction minLongestLine cornerClearance
;;           clearance d1 [d2 ...])
;; (tzk_awpath ss kind kinds startAngle offCentreDia minContourDia arcCount arcPenalty minSegment
;;             markerFlag mode direction side unused layer eraseFlag leadLength
;;             [oilWidth oilHeight clearanceRadius cutInFraction minLongestLine cornerClearance])
;; A small circle (or a POINT) drawn inside a contour marks its threading point; without one the
;; threading point is chosen. docs/functions.md has more.
(defun say (text) (princ (strcat text "\n")) (princ))
(defun show-paths (paths / i path)
  (setq i 0)
  (repeat (sslength paths)
    (setq path (entget (ssname paths i) '("WIRDIR"))
          i (1+ i))
    (print (list (cdr (assoc 10 path)) (cdr (assoc -3 path)))))
  (princ))
;; Everything inside the plate's outline: the opening, the slot, the holes (and their centre
;; marks, which are no contours). The outline itself is left out: the holes inside it would be
;; taken as its markers. Each call frees the set it is given, so each gets its own.
(say "Start holes")
(say "  the largest of the drills 3, 2 and 1 that fits at each polyline's threading point, drawn on HOLES:")
(tzk_wcpw (ssget "W" '(1 1) '(119 79) '((0 . "LWPOLYLINE"))) 16 2 2 "Y" 1 "I" "Y" "HOLES" 3 1.2 0.4 2 0.5 10 1.2 0.2 3 2 1)
#bdia
(say "Automatic wire paths")
(say "  one call: polylines, then circles above diameter 3 (the start holes are not), counter-clockwise;")
(say "  the start holes mark the threading points and stay:")
(setq paths (tzk_awpath (ssget "W" '(1 1) '(119 79)) "M" "PC" 45 16 3 0 2 2 "N" 0 1 "I" "Y" "WIRE" "N" 3 1.2 0.4 2 0.5 10 1.2))
(sslength paths)
(say "Each path: its threading point and its cut direction (1 counter-clockwise), holes with their diameter:")
(show-paths paths)
