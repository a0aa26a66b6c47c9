;; Runs until the fuzz budget stops it.
(setq i 0)
(while t (setq i (1+ i)))
(princ "not reached within the budget")
