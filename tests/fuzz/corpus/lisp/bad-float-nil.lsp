(float nil)
