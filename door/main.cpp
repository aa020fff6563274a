// driftdoor: the thought door. The real platform is assembled in a later step.
int main() { return 0; }
