/* A library file with nothing but a version resource, for the information page. */
int planted_version_marker(void) { return 0; }
