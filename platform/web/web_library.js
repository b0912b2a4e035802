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
  // One line for the user, on the page and in the console: what went wrong.
  web_js_message: function (text) {
    Module.page.message(UTF8ToString(text));
  },
  // The line of a mode's progress, then its result, on the page only.
  web_js_status: function (text) {
    Module.page.status(UTF8ToString(text));
  },
  // `width` x `height` pixels, bytes R, G, B, 255, at `pixels`.
  web_js_present: function (pixels, width, height) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    Module.page.present(new ImageData(bytes, width, height));
  },

  // The sound output. The program mixes on the main thread (it has no
  // threads); each block of 4096 frames it finishes, 16-bit stereo from
  // web_audio_process, goes to the audio thread over a message port, to an
  // AudioWorklet that plays it. Two blocks are in flight: the one playing and
  // the next, and the worklet sends a block's buffer back for refilling when it
  // has played it, so a block is taken one block (92.9 ms) ahead of being
  // heard, as a ScriptProcessorNode of 4096 frames takes it (its playbackTime
  // less currentTime is 92.9 ms in chromium), and a suspended context (a
  // pause) takes none. Where AudioWorklet is missing (no secure context, an
  // old browser) a ScriptProcessorNode, whose callback runs on the main
  // thread, does the same. A page that sets Module.page.record to an array
  // gets a copy of every block handed over.
  $webAudio: {node: null, context: null, module: null, opened: 0},
  $webAudioWorklet: [
    'class TessarylSound extends AudioWorkletProcessor {',
    '  constructor() {',
    '    super();',
    '    this.queue = [];   // Int16Array blocks, L R interleaved, in playing order',
    '    this.at = 0;       // frames of queue[0] played',
    '    this.open = true;',
    '    this.port.onmessage = (e) => {',
    '      if (e.data.block) this.queue.push(e.data.block);',
    '      else if (e.data.close) this.open = false;',
    '    };',
    '    this.port.postMessage({need: null});',
    '    this.port.postMessage({need: null});',
    '  }',
    '  process(inputs, outputs) {',
    '    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];',
    '    let i = 0;',
    '    while (i < left.length && this.queue.length) {',
    '      const block = this.queue[0], frames = block.length >> 1;',
    '      const n = Math.min(left.length - i, frames - this.at);',
    '      for (let k = 0, s = 2 * this.at; k < n; ++k, s += 2) {',
    '        left[i + k] = block[s] / 32768;',
    '        right[i + k] = block[s + 1] / 32768;',
    '      }',
    '      i += n;',
    '      this.at += n;',
    '      if (this.at === frames) {',
    '        this.queue.shift();',
    '        this.at = 0;',
    '        this.port.postMessage({need: block}, [block.buffer]);',
    '      }',
    '    }',
    '    left.fill(0, i);',
    '    if (right !== left) right.fill(0, i);',
    '    return this.open;',
    '  }',
    '}',
    'registerProcessor("tessaryl-sound", TessarylSound);',
  ],
  // Fills `block` (2 * frames samples) with the next frames of the program,
  // silence while nothing plays.
  $webAudioTake: function (block, frames) {
    var p = _web_audio_process(frames);
    if (!p) {
      block.fill(0);
      return;
    }
    block.set(HEAP16.subarray(p >> 1, (p >> 1) + 2 * frames));
    if (Module.page.record) Module.page.record.push(new Int16Array(block));
  },
  $webAudioScriptProcessor__deps: ['$webAudio', '$webAudioTake'],
  $webAudioScriptProcessor: function (context) {
    var node = context.createScriptProcessor(4096, 0, 2);
    var block = new Int16Array(2 * 4096);
    node.onaudioprocess = function (event) {
      var left = event.outputBuffer.getChannelData(0);
      var right = event.outputBuffer.getChannelData(1);
      webAudioTake(block, left.length);
      for (var i = 0; i < left.length; ++i) {
        left[i] = block[2 * i] / 32768;
        right[i] = block[2 * i + 1] / 32768;
      }
    };
    node.connect(context.destination);
    webAudio.node = node;
    Module.page.soundPath = 'ScriptProcessor';
  },
  $webAudioWorkletNode__deps: ['$webAudio', '$webAudioTake'],
  $webAudioWorkletNode: function (context) {
    var node = new AudioWorkletNode(context, 'tessaryl-sound',
                                    {numberOfInputs: 0, outputChannelCount: [2]});
    node.port.onmessage = function (event) {
      var block = event.data.need || new Int16Array(2 * 4096);
      webAudioTake(block, 4096);
      node.port.postMessage({block: block}, [block.buffer]);
    };
    node.connect(context.destination);
    webAudio.node = node;
    Module.page.soundPath = 'AudioWorklet';
  },
  web_js_audio_open__deps: ['$webAudio', '$webAudioWorklet', '$webAudioScriptProcessor',
                            '$webAudioWorkletNode'],
  web_js_audio_open: function (rate) {
    var context = Module.page.audioContext();
    if (!context || context.sampleRate !== rate) return 0;
    var opened = ++webAudio.opened;   // a close or a later open makes this one void
    if (!context.audioWorklet || typeof AudioWorkletNode === 'undefined') {
      webAudioScriptProcessor(context);
      return 1;
    }
    // The worklet's code is loaded once per context; until it is in, nothing
    // is taken and the device's position stands still.
    if (webAudio.context !== context) {
      webAudio.context = context;
      var url = URL.createObjectURL(new Blob([webAudioWorklet.join('\n')], {type: 'text/javascript'}));
      webAudio.module = context.audioWorklet.addModule(url);
    }
    webAudio.module.then(function () {
      if (opened === webAudio.opened) webAudioWorkletNode(context);
    }, function () {
      if (opened === webAudio.opened) webAudioScriptProcessor(context);
    });
    return 1;
  },
  web_js_audio_close__deps: ['$webAudio'],
  web_js_audio_close: function () {
    ++webAudio.opened;
    var node = webAudio.node;
    if (!node) return;
    if (node.port) {
      node.port.onmessage = null;
      node.port.postMessage({close: true});
    } else {
      node.onaudioprocess = null;
    }
    node.disconnect();
    webAudio.node = null;
  },
  // A suspended context plays nothing and takes nothing: the device's
  // position stands still.
  web_js_audio_pause: function (paused) {
    Module.page.holdSound(paused !== 0);
  },

  // The gate's choice of the picture: `width` x `height`, or native (0 x 0).
  web_js_render_choice: function (width, height) {
    if (width) Module.page.renderChoice(width + 'x' + height, width + '\u00d7' + height);
    else Module.page.renderChoice('native', 'native resolution');
  },
  // The picture's rectangle in device pixels, into two int32 at `out`.
  web_js_picture_rect: function (out) {
    var rect = Module.page.pictureRect();
    HEAP32[out >> 2] = rect[0];
    HEAP32[(out >> 2) + 1] = rect[1];
  },

  web_js_layout: function (mode) {
    Module.page.layout(UTF8ToString(mode));
  },
  web_js_show_ended: function () {
    Module.page.ended();
  },
});
