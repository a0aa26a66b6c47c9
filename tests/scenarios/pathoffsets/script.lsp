;; tzk_op_offset and tzk_poffset on examples/die-plate.dxf: the punch opening offset both ways,
;; a wire path offset with its lead-in and extended data, the slot offset outwards by more than
;; half its width, a stretch of the opening moved out with S-shaped transitions, and refusals.
(setq opening (ssname (ssget ":E" '(40 40)) 0))
;; 0.5 out (the larger area), on WIRE, colour BYLAYER; the opening stays.
(setq big (tzk_op_offset opening 0.5 nil "WIRE" "N"))
(cdr (assoc 8 (entget big)))
;; 0.5 in, without lead-in: linked to the opening by its handle.
(setq small (tzk_op_offset opening -0.5 nil "wire" "N" "Y" "N"))
(= (cdr (assoc 1000 (cdadr (assoc -3 (entget small '("KX_ANG_OFFSET"))))))
   (cdr (assoc 5 (entget opening))))
;; The opening's wire path with an oil hole, offset 0.2 in: same threading point, the lists copied.
(setq path (tzk_wpath '(60 40) '(60 52) 1 1 "I" "N" "N" "WIRE" "N" 3.0 1.2 0.4))
(setq inner (tzk_op_offset path -0.2 nil "WIRE" "N"))
(equal (assoc -3 (entget inner '("WIRDIR" "WIROIL"))) (assoc -3 (entget path '("WIRDIR" "WIROIL"))))
;; The slot is 8 wide: 5 out is still one curve.
(setq slot (ssname (ssget ":E" '(60 10)) 0))
(setq around (tzk_op_offset slot 5 nil "WIRE" "N"))
;; The opening's left side from (40,30) to (40,50) moved 1 out, transitions of radius 0.5.
(tzk_poffset '(40 30) '(40 50) '(40 40) 1 0.5)
(cdr (assoc 90 (entget opening)))
;; Refusals: a point on the slot's arc, a distance as text, a side of the key too short for
;; transitions of radius 20, nothing under P.
(tzk_poffset '(74 14) '(60 10) '(60 18) 1 0)
(tzk_op_offset opening "1" nil "WIRE" "N")
(tzk_poffset '(80 48) '(60 52) '(70 52) 1 20)
(tzk_poffset '(60 30) '(60 31) '(60 32) 1 0)
