# Files of src/app/model, added as they come.
