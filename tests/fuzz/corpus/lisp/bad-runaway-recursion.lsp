(defun deeper (n) (deeper (1+ n)))
(deeper 0)
(princ "the console goes on")
