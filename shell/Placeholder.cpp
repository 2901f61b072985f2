// An empty function with no parameters; calling it does nothing.
void diz_placeholder() {}
