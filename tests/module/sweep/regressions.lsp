; Calls the sweep once found at fault, each run alone on a fresh drawing.dxf before any
; generated call. A failing sweep prints the line to paste here. A known fault that is not fixed
; yet is kept as SKIP "why" CALL; the sweep then also leaves that exact call out of its run.
