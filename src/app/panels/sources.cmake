# Files of src/app/panels, added as they come.
