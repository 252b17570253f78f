// The headless entry under node: the game's environment variables from the
// host's (the stage files' folder, the data folder's defaults), and no phone
// to vibrate (node has no navigator).
if (typeof navigator === 'undefined') globalThis.navigator = {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  for (const k of ['QV_STAGES_DIR', 'HOME', 'XDG_DATA_HOME']) {
    if (process.env[k]) ENV[k] = process.env[k];
  }
});
