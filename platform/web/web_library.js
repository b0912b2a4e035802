// The browser's side of the web backend, linked into tessaryl.js
// (--js-library). The web_js_* functions are called from C. The page
// (index.html) owns the canvas, the gate and the AudioContext and lends them
// through Module.page.
mergeInto(LibraryManager.library, {
  // Writes location.search into buf (at most size bytes with the final 0).
  web_js_query: function (buf, size) {
    stringToUTF8(location.search, buf, size);
  },
  web_js_set_title: function (text) {
    document.title = UTF8ToString(text);
  },
  // One line for the user, on the page and in the console.
  web_js_message: function (text) {
    Module.page.message(UTF8ToString(text));
  },
  // `width` x `height` pixels, bytes R, G, B, 255, at `pixels`.
  web_js_present: function (pixels, width, height) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    Module.page.present(new ImageData(bytes, width, height));
  },

  // The sound output: a ScriptProcessorNode, whose callback runs on the main
  // thread and so can call into the program (an AudioWorklet could not without
  // threads). Each callback takes 4096 frames from web_audio_process, 16-bit
  // stereo, and hands them over as floats. A page that sets
  // Module.page.record to an array gets a copy of every block handed over.
  $webAudio: {node: null},
  web_js_audio_open__deps: ['$webAudio'],
  web_js_audio_open: function (rate) {
    var context = Module.page.audioContext();
    if (!context || context.sampleRate !== rate) return 0;
    var node = context.createScriptProcessor(4096, 0, 2);
    node.onaudioprocess = function (event) {
      var left = event.outputBuffer.getChannelData(0);
      var right = event.outputBuffer.getChannelData(1);
      var n = left.length;
      var p = _web_audio_process(n);
      if (!p) {
        left.fill(0);
        right.fill(0);
        return;
      }
      var samples = HEAP16.subarray(p >> 1, (p >> 1) + 2 * n);
      if (Module.page.record) Module.page.record.push(new Int16Array(samples));
      for (var i = 0; i < n; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
    };
    node.connect(context.destination);
    webAudio.node = node;
    return 1;
  },
  web_js_audio_close__deps: ['$webAudio'],
  web_js_audio_close: function () {
    if (!webAudio.node) return;
    webAudio.node.onaudioprocess = null;
    webAudio.node.disconnect();
    webAudio.node = null;
  },
  // A suspended context calls nobody: the device's position stands still.
  web_js_audio_pause: function (paused) {
    var context = Module.page.audioContext();
    if (!context) return;
    if (paused) context.suspend();
    else context.resume();
  },

  web_js_layout: function (mode) {
    Module.page.layout(UTF8ToString(mode));
  },
  web_js_show_ended: function () {
    Module.page.ended();
  },
});
