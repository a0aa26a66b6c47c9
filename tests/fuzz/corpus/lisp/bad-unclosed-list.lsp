(princ "before")
(setq a (list 1 2
(princ "never")
