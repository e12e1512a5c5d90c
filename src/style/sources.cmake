# Files of src/style, added as they come.
