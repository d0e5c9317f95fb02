"""End-to-end scenarios: NAME.py drives the game script NAME.orv."""
