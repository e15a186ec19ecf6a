// Supplies the fixed answer that the parent's test program expects.
int parent_answer() { return 42; }
