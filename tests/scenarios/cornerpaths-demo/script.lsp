;; The example script has done the work; this only marks the end of its output.
(princ "done\n")
(princ)
