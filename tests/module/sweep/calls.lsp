; Valid calls the sweep runs as they are and mutates (one item changed, dropped, added...).
; One call a line: the function, then its arguments as AutoLISP reads them; after ANSWERS: the
; answers its prompts get. Placeholders:
;   ENT:SQUARE ENT:SLOT ENT:CWPOLY ENT:DISC ENT:BOWTIE ENT:DUPVERTEX ENT:FLIPPED ENT:OPENPOLY
;   ENT:PATH ENT:CIRCLE ENT:TINYCIRCLE ENT:LINE ENT:LINE2 ENT:ARC ENT:TEXT ENT:STRAYLINE
;   ENT:PARKED ENT:COLD  entities of drawing.dxf; ENT:ERASED one erased; ENT:LAST the last now
;   SS:EMPTY SS:ONE (the square) SS:ALL (every live entity) SS:FREED (a freed set), made just
;   before the call
;   NUM:INF NUM:-INF NUM:NAN  the reals AutoLISP arithmetic can make but the reader cannot read
;
; Functions still on their stand-in have calls of the shape their name suggests; replace them
; with real calls when the function lands.

; drawing.dxf: square (0 0)-(20 20) and obround slot (30 5)-(50 15) counter-clockwise, a
; clockwise outline (60 0)-(80 20) with an arc out to (85 10), a two-arc disc about (93 10),
; circle r 4 at (10 40), a chain of lines and an arc (30 30)-(50 40) with its top at (40 50),
; a wire path threaded at (105 3) round (100 0)-(110 10), a bow-tie (0 60)-(10 70), an outline
; (30 60)-(40 70) with a repeated vertex at (40 60) and one (60 60)-(70 70) drawn with normal -Z.
tzk_wpath (10 0) (10 0) 0 0 "I" "N" "N" "WIRE" "N" 3.0
tzk_wpath (10 10) (20 10) 1 1 "I" "N" "N" "WIRE" "N" 3.0 1.2 0.4
tzk_wpath (40 5) (40 5) 2 1 "O" "Y" "N" "WIRE" "N" 2.0 1.0 0.3 0.25 "Y"
tzk_wpath (55 10) (55 10) 0 0 "I" "N" "N" "WIRE" "Y" 2.0
tzk_wpath (60 10) (60 10) 0 1 "I" "N" "N" "CONTOUR" "N" 2.0
tzk_wpath (85 10) (85 10) 1 0 "I" "N" "N" "WIRE" "N" 1.0 0.8 0.2 0.5 "N"
tzk_wpath (14 40) (14 40) 0 1 "I" "N" "N" "WIRE" "N" 2.0
tzk_wpath (10 44) (10 44) 3 0 "O" "N" "N" "WIRE" "Y" 1.5 1.0 0.3
tzk_wpath (40 30) (40 30) 0 0 "I" "N" "N" "WIRE" "N" 2.0
tzk_wpath (40 50) (40 45) 1 1 "I" "N" "Y" "WIRE" "Y" 2.0 1.2 0.4 0.25 "Y"
tzk_wpath (93 7) (93 7) 0 1 "O" "N" "N" "WIRE" "N" 1.0
tzk_chkpio (10 10) ENT:SQUARE
tzk_chkpio (45 10) ENT:SLOT
tzk_chkpio (20 10) ENT:SQUARE
tzk_chkpio (85 10 0) ENT:CWPOLY
tzk_chkpio (5 5) ENT:LAST
tzk_chkpio (105 5) ENT:PATH
tzk_wpath (105 3) (105 3) 0 1 "I" "N" "N" "WIRE" "N" 1.0
tzk_wpath (10 65) (10 65) 0 0 "I" "N" "N" "WIRE" "N" 1.0
tzk_wpath (35 60) (35 60) 1 1 "I" "N" "N" "WIRE" "N" 1.0 0.5 0.2
tzk_wpath (40 65) (40 65) 0 0 "O" "Y" "N" "WIRE" "N" 1.0 0.5 0.2 0.75
tzk_wpath (65 60) (65 60) 0 0 "I" "N" "N" "WIRE" "N" 1.0
tzk_chkpio (65 65) ENT:FLIPPED
tzk_chkpio (5 64) ENT:BOWTIE
tzk_ssfree SS:ALL
tzk_redraw
tzk_lockesc
tzk_escon

tzk_layon "10" "CONTOUR,-CUT"
tzk_layon "011" "WIRE,-CUT,,MARK"
tzk_layoff "-CUT,LOUT*"
tzk_layoff "*"
tzk_layset "WIRE"
tzk_layonly "11" "-CUT,-DIE"
tzk_layonlyon "001" "CONTOUR,-CUT"
tzk_layonlyoff "-CUT"
tzk_chklayer "WIRE,CONTOUR,NEW1" "NEWCUR"
tzk_chklayer "A,,B"
tzk_freeze "0,WIRE,X,,"
tzk_offlay "CONTOUR,ébauche"
tzk_onlay "WIRE,CONTOUR,0"
tzk_spline SS:ALL 16 0.01 "WIRE" "N"
tzk_spline SS:ALL 8 0.05 "0" "Y" "X"
tzk_spline SS:ONE 16 0.01 "" "N" "P"
tzk_spop SS:ALL 2.0 0.5 "WIRE" "N" "1" "S"
tzk_spop SS:ALL 3 1 "CONTOUR" "Y" 0 "C"
tzk_spop SS:ONE 2.0 0.5 "WIRE" "N" "2" "S" (20 0) (20 20) (0 20)
tzk_spop ENT:SQUARE 1.5 -0.5 "NOLAYER" "YES" 2 "c" (0 0) (20 0)
tzk_spop ENT:CIRCLE 1.0 0.3 "WIRE" "N" "1" "S"
tzk_spop ENT:ARC 0.7 0.2 "WIRE" "N" "1" "C"
tzk_spop ENT:FLIPPED 2 0.5 "WIRE" "Y" "2" "S" (60 60) (70 60) (70 70)
tzk_linkpolyline SS:ALL 0.05
tzk_linkpolyline ENT:LINE 0.01
tzk_linkpolyline SS:ONE 1
tzk_linkpolyline ENT:ARC 0
tzk_2pr (20 10) (10 20) 1.0
tzk_2pr (10 20) (20 10) "3"
tzk_2pr (10 0) (0 10) 0
tzk_2pr (40 30) (50 35) 2.0
tzk_2pr (30 35) (40 50 0) 1
tzk_2pr (40 30) (10 0) 1.0
tzk_2pr (40 30) (40 30) 0.5
tzk_4line ENT:SQUARE 2.0 1.0 1.5 1 "I" "WIRE" "N" 0.5 0.0 "S" (10 0) (20 10) (15 20)
tzk_4line ENT:SLOT 1.0 0.5 0.8 0 "O" "WIRE" "N" 0.3 0.2 "S" (40 5) (50 10) (40 15)
tzk_4line ENT:CWPOLY 2.0 1.0 1.0 0 "I" "NOPE" "Y" 0.3 0 "P" (70 0) (85 10) (70 20) (60 10)
tzk_4line ENT:DISC 1.0 0.5 0.5 1 "I" "WIRE" "N" nil nil "S" (93 7 0)
tzk_xyaxis SS:ALL "Y" 0 0
tzk_xyaxis SS:ALL "x" 10.5 2 "W" (0 0) (50 50)
tzk_xyaxis ENT:CWPOLY "Y" 60 -1.5 "w" (60 0 3)
tzk_xyaxis ENT:FLIPPED "X" 0 0 "W"
tzk_sortstr ("10" "9.5" "010")
tzk_sortstr ("10" "9.5" "010") 1
tzk_sortstr ("10" "10.0" "5" "x") "1"
tzk_sortpoint ((0 0) (3 4) (1 0) (0 0))
tzk_sortpoint (0 0) (3 4) (1 0)
tzk_sortbom ((1.0 5.0 "x") (2.0 1.0 "a") (2.0 1.0 "A"))
tzk_sortbom ((1.0 1.0 "a") (1.0 2.0 "b" "c") (1 2 "B" "C"))
tzk_sortbom ((1.0 1.0 "a") (1.0 1.0 "a" "b"))
tzk_plot "B5" (0 0) (50 100) 2 "N" 10 20
tzk_plot "a3" (100 50) (0 0) 0 "Y"
tzk_plot "A0" (0 0) (0 0) 1 "N" -5 5.5
tzk_plot "X" (0 0 0) (20 20 0) 100000 "y" 1 2
tzk_arpoil ENT:PATH "A" 1.2 0.4 2.0
tzk_arpoil SS:ALL "A" 1.0 0.3 1.5
tzk_arpoil ENT:PATH "R" 0 0 0
tzk_arpoil ENT:PATH "P" 0 0 1.0 ANSWERS: "No"
tzk_arpoil SS:ALL "p" 1.2 0.4 2 ANSWERS: "Yes" "Yes"
tzk_arpoil ENT:SQUARE "A" 1.2 0.4 2.0
tzk_poffset (5 0) (15 0) (10 0) 2 0
tzk_poffset (5 0) (15 0) (0 10) 2 1
tzk_poffset (15 0) (20 5) (20 0) -2 0.5
tzk_poffset (35 5) (45 5) (40 15) 1 0
tzk_poffset (102 0) (108 0) (100 5) 1 0.5
tzk_poffset (62 0) (78 0) (70 20) -1 0
tzk_poffset (65 60) (70 65) (60 65) 1 0
tzk_op_offset ENT:SQUARE 2 nil "WIRE" "N"
tzk_op_offset ENT:SQUARE -2 nil "WIRE" "N" "Y" "N"
tzk_op_offset ENT:SLOT 6 nil "WIRE" "Y"
tzk_op_offset ENT:PATH -1 nil "WIRE" "N" "Y" "N"
tzk_op_offset ENT:PATH 1 (1 2) "CONTOUR" "Y" "N"
tzk_op_offset ENT:CWPOLY 0.5 nil "WIRE" "N"
tzk_op_offset ENT:OPENPOLY 1 nil "WIRE" "N"
tzk_op_offset ENT:BOWTIE 1 nil "WIRE" "N"
tzk_op_offset ENT:FLIPPED -1 nil "WIRE" "N"
tzk_op_offset ENT:DUPVERTEX 1 nil "WIRE" "N"
tzk_awpath SS:ALL "M" "PC" 45 16 2 0 2 2 "Y" 0 0 "I" "Y" "WIRE" "N" 3
tzk_awpath SS:ALL "m" "PC" 45 16 2 0 2 2 "Y" 0 0 "I" "Y" "WIRE" "N" 3 1.2 0.4 2 0.5 10 1.2
tzk_awpath SS:ALL "S" "C" 30 8 2 2 "2.7" 1.0 "N" 1 1 "O" "N" "WIRE" "Y" 1.5 1.0 0.3
tzk_awpath ENT:SQUARE "M" "P" 45 16 2 4 2 2 "N" 1 "1" "i" "Y" "WIRE" "yes" 2.0 1.2 0.4 2 "0.3" 5 1.2
tzk_awpath SS:ONE "" "P" 45 16 2 0 2 2 "Y" 0 0 "O" "Y" "WIRE" "N" 3
tzk_adir SS:ALL "A" "Y"
tzk_adir ENT:PATH "1" "N"
tzk_adir SS:ONE "0" "Y"
tzk_adir ENT:OPENPOLY "a" "n"
; tzk_pstr keeps every source it does not erase, so its calls on SS:ALL erase: each one that
; keeps them doubles the drawing.
tzk_pstr SS:ALL 0 0 0 0 30 0.5 "Y" "WIRE" "A" "Y" 0 2 1 0.5
tzk_pstr SS:ALL 0 1 0 0.5 30 0.5 "Y" "WIRE" "A" "Y" 7 4 2 1 0.4 0.5 0.2
tzk_pstr ENT:SQUARE 0 0 0 0 30 0.5 "y" "BYLAYER_STRAKEN" "P" "N" "2" 1 1 0.5 0.4 0.5 0.3
tzk_pstr ENT:PATH 0 0 0 0 30 0.5 "Y" "WIRE" "A" "N" 0 3 0.5 0.5 0.4 0.5 0 5 0.5 2 1 0.5
tzk_pstr ENT:SLOT 1 0.5 1 0.5 "30" 0.5 "N" "WIRE" "A" "Y" 0 5 1 0.5
tzk_pstr SS:ONE 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 4.9 2 1
tzk_pstr ENT:CWPOLY 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 1 1 0.5 0.4 0.5 0.2
tzk_pstr ENT:OPENPOLY 0 0.5 0 0 30 0.5 "N" "WIRE" "P" "Y" 0 2 1 0.5
tzk_pstr ENT:DUPVERTEX 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 3 1 0.5
tzk_pstr ENT:FLIPPED 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 5 1 0.5
tzk_pstr ENT:BOWTIE 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 2 1 0.5
tzk_pstr ENT:DISC 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 1 1 0.5 0.4 0.5 0.3
tzk_atool 3 "sweep-missing/prog.nc" "T" "FIRST"
tzk_atool 0.5 "sweep-missing/prog.nc" "TL" ""
tzk_wcpw SS:ALL 16 2 2 "Y" 0 "I" "Y" "WIRE" 3 1.2 0.4 2 0.5 10 1.2 0.2 6 3 1
tzk_wcpw SS:ALL "16" "2.7" "2" "y" "1" "o" "N" "HOLES" 2.0 "x" "x" (1 2) "0.3" "x" "1.2" 0 4 "3" 2
tzk_wcpw ENT:SLOT 16 2 2 "Y" 1 "i" "Y" "WIRE" 1.5 1.2 0.4 2 0.5 30 1.2 -0.5 0 20 8
tzk_wcpw SS:ONE 16 2 2 "N" 0 "I" "Y" "WIRE" 3 1.2 0.4 2 0.5 10 1.2 0.2 6
tzk_cirppr (0 0) (6 0) 5 "HOLES"
tzk_cirppr (10 10 0) (10 16 2) "5" "0"
tzk_cirppr (0 0) (10 0) 5 "HOLES"
tzk_cirptr (10 44) (14 40) 3 "HOLES"
tzk_cirptr (10 41) (14 40) 2.5 "0"
tzk_cirptr (30 40) (14 40) 6 "HOLES"
tzk_cirptr (5 5) (10 0) 3 "HOLES"
tzk_cirptr (10 0) (10 0) 2 "HOLES"
tzk_openfile "*.dxf" "A" "N" "N"
tzk_openfile "*.dxf" "D" "Y" "N" ANSWERS: "wait" "select 1" "ok"
tzk_openfile "*.lsp" "a" "n" "y"
tzk_punch_no SS:ALL "S" "P" 1 "N"
tzk_punch_no SS:ALL "l" "PUNCH-" 32760 "Y"
tzk_punch_no SS:ONE "U" "" -32768.5 "y"
tzk_punch_no SS:ALL "X" "Q" 7.9 "N"
tzk_wtblr SS:ALL
tzk_wtblr ENT:ARC
tzk_wtblr ENT:TEXT
tzk_wcirbox SS:ALL ("6" "3")
tzk_wcirbox ENT:PATH ("3" "1")
tzk_wcirbox ENT:CIRCLE ("8.0001" "7.9999" "1e999" "-2")
tzk_wcirbox SS:ALL ("1" "20" "0")
tzk_xytblr SS:ALL "U"
tzk_xytblr ENT:FLIPPED "l"
tzk_xytblr ENT:DISC "R"
tzk_xytblr SS:ONE "D"
tzk_sslbush ENT:SQUARE
tzk_sslbush ENT:CIRCLE
tzk_sslbush ENT:SLOT
tzk_sslbush ENT:CWPOLY
tzk_sslbush ENT:BOWTIE
tzk_sslbush ENT:PATH
tzk_sslbush ENT:TINYCIRCLE
tzk_sslbush ENT:OPENPOLY
tzk_sslbush ENT:TEXT
tzk_sslbush ENT:ERASED
